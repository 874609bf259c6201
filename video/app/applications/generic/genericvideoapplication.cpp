#include "genericvideoapplication.h"

#include "mainwindow.h"

GenericVideoApplication::GenericVideoApplication()
    : Application(nullptr)
{
}

void GenericVideoApplication::create()
{
    m_mw = new MainWindow();
}

void GenericVideoApplication::init()
{
    if (m_mw)
        m_mw->init();
}

void GenericVideoApplication::destroy()
{
}

void GenericVideoApplication::show()
{
    if (m_mw)
        m_mw->show();
}

void GenericVideoApplication::hide()
{
    if (m_mw)
        m_mw->hide();
}

void GenericVideoApplication::reset(QString reason)
{
    Q_UNUSED(reason)
}
