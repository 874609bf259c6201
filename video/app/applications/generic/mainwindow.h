#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "video/core/video_global.h"

#include <QMainWindow>

namespace Ui {
class MainWindow;
}

// The widget shell's window: a login form, a text area and buttons for
// settings, session and devices, none of them wired yet.
class ZYNVIDEO_EXPORT MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    void init();

private:
    Ui::MainWindow *ui;
};

#endif // MAINWINDOW_H
