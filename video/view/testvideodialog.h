#ifndef TESTVIDEODIALOG_H
#define TESTVIDEODIALOG_H

#include "video/core/typedefs_global.h"
#include "video/core/video_global.h"

#include <QDialog>
#include <QString>
#include <QTimer>

namespace Ui {
class TestVideoDialog;
}

// A dialog for one device's video: a label above Ok and Cancel, with a play
// timer that ticks once a second. Nothing paints into the label yet.
class ZYNVIDEO_EXPORT TestVideoDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TestVideoDialog(QString deviceId, QWidget *parent = nullptr);
    ~TestVideoDialog() override;

    static void createTestDialog(QString deviceId);

    QString deviceId() const { return m_deviceId; }
    const QTimer &playTimer() const { return m_playTimer; }

private slots:
    void slotPlayTimeout();

private:
    QString m_deviceId;
    DecompressedData m_dd;
    QTimer m_playTimer;
    Ui::TestVideoDialog *ui;
};

#endif // TESTVIDEODIALOG_H
