#ifndef VIDEOCHANNEL_H
#define VIDEOCHANNEL_H

#include "channel.h"

// A camera's stream: every block goes to the server's decoder.
class ZYNVIDEO_EXPORT VideoChannel : public Channel
{
    Q_OBJECT
public:
    VideoChannel(int serverId, const QString &deviceId, Channel::Translation translation);

    void setResolution(int width, int height);

public slots:
    void append(const QByteArray &data, const QVariantMap &header) override;

private:
    int m_width = 0;
    int m_height = 0;
};

#endif // VIDEOCHANNEL_H
