#include "productfont.h"

#include <QFontDatabase>
#include <QString>

#include <fontconfig/fontconfig.h>

ProductFont::ProductFont() : m_databaseFilled(m_filled.get_future().share()), m_thread([this] { run(); }) {}

void ProductFont::run()
{
    // Qt calls FcInit() again when it fills its database: done here, that
    // call finds everything loaded.
    FcInit();
    const bool application = m_application.get_future().get();
    if (application) {
        // Filled before the font is added: a font added to a database not
        // yet filled is read a second time when it is filled.
        const QFontDatabase filled;
    }
    m_filled.set_value();
    if (application && m_font.get_future().get())
        QFontDatabase::addApplicationFont(QStringLiteral("./resources/font/NotoSansCJKsc-Bold.otf"));
}

void ProductFont::applicationReady()
{
    if (!m_applicationTold) {
        m_applicationTold = true;
        m_application.set_value(true);
    }
}

void ProductFont::waitForDatabase()
{
    m_databaseFilled.wait();
}

void ProductFont::addFont()
{
    if (!m_fontTold) {
        m_fontTold = true;
        m_font.set_value(true);
    }
}

void ProductFont::finish()
{
    if (!m_applicationTold) {
        m_applicationTold = true;
        m_application.set_value(false);
    }
    if (!m_fontTold) {
        m_fontTold = true;
        m_font.set_value(false);
    }
    if (m_thread.joinable())
        m_thread.join();
}

ProductFont::~ProductFont()
{
    finish();
}
