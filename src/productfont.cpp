#include "productfont.h"

#include <QFontDatabase>
#include <QString>

#include <fontconfig/fontconfig.h>

ProductFont::ProductFont() : m_ready(m_done.get_future().share()), m_thread([this] { run(); }) {}

void ProductFont::run()
{
    // Qt calls FcInit() again when it fills its database: done here, that
    // call finds everything loaded.
    FcInit();
    if (m_application.get_future().get()) {
        // The database is filled first: a font added to a database not yet
        // filled is read a second time when it is filled, on the thread that
        // first needs a font.
        const QFontDatabase filled;
        QFontDatabase::addApplicationFont(QStringLiteral("./resources/font/NotoSansCJKsc-Bold.otf"));
    }
    m_done.set_value();
}

void ProductFont::applicationReady()
{
    m_applicationTold = true;
    m_application.set_value(true);
}

void ProductFont::wait()
{
    m_ready.wait();
}

ProductFont::~ProductFont()
{
    if (!m_applicationTold)
        m_application.set_value(false);
    m_thread.join();
}
