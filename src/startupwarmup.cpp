#include "startupwarmup.h"

#include <QFontDatabase>
#include <QImageReader>
#include <QString>

#include <fontconfig/fontconfig.h>

StartupWarmup::StartupWarmup() : m_thread([this] { run(); }) {}

void StartupWarmup::run()
{
    // Qt calls FcInit() again when it fills its database: done here, that
    // call finds everything loaded.
    FcInit();
    const bool application = m_application.future.get();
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
    if (m_productFont.future.get())
        QFontDatabase::addApplicationFont(QStringLiteral("./resources/font/NotoSansCJKsc-Bold.otf"));
}

void StartupWarmup::applicationReady()
{
    m_application.give(true);
}

void StartupWarmup::waitForFonts()
{
    m_fontsReady.wait();
}

void StartupWarmup::addProductFont()
{
    m_productFont.give(true);
}

void StartupWarmup::finish()
{
    m_application.give(false);
    m_productFont.give(false);
    if (m_thread.joinable())
        m_thread.join();
}

StartupWarmup::~StartupWarmup()
{
    finish();
}
