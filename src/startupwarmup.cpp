#include "startupwarmup.h"

#include <QFontDatabase>
#include <QImageReader>
#include <QString>

#include <fontconfig/fontconfig.h>

StartupWarmup::StartupWarmup() : m_fontsReady(m_fontsFilled.get_future().share()), m_thread([this] { run(); }) {}

void StartupWarmup::run()
{
    // Qt calls FcInit() again when it fills its database: done here, that
    // call finds everything loaded.
    FcInit();
    const bool application = m_application.get_future().get();
    if (application) {
        // Filled before the product's font is added: a font added to a
        // database not yet filled is read a second time when it is filled.
        const QFontDatabase filled;
    }
    m_fontsFilled.set_value();
    if (!application)
        return;
    // Reading the first picture looks through every picture format plugin
    // for the formats it offers; here that is done before the window needs it.
    (void)QImageReader::supportedImageFormats();
    if (m_productFont.get_future().get())
        QFontDatabase::addApplicationFont(QStringLiteral("./resources/font/NotoSansCJKsc-Bold.otf"));
}

void StartupWarmup::applicationReady()
{
    if (!m_applicationTold) {
        m_applicationTold = true;
        m_application.set_value(true);
    }
}

void StartupWarmup::waitForFonts()
{
    m_fontsReady.wait();
}

void StartupWarmup::addProductFont()
{
    if (!m_productFontTold) {
        m_productFontTold = true;
        m_productFont.set_value(true);
    }
}

void StartupWarmup::finish()
{
    if (!m_applicationTold) {
        m_applicationTold = true;
        m_application.set_value(false);
    }
    if (!m_productFontTold) {
        m_productFontTold = true;
        m_productFont.set_value(false);
    }
    if (m_thread.joinable())
        m_thread.join();
}

StartupWarmup::~StartupWarmup()
{
    finish();
}
