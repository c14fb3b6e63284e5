#include "startupwarmup.h"

#include "lib/qvhttp.h"

#include <QFontDatabase>
#include <QImageReader>
#include <QString>

#include <fontconfig/fontconfig.h>

StartupWarmup::StartupWarmup()
    : m_applicationCame(m_application.get_future().share()),
      m_fontsReady(m_fontsFilled.get_future().share()),
      m_http([this] { runHttpAndPictures(); }),
      m_fonts([this] { runFonts(); })
{
}

void StartupWarmup::runHttpAndPictures()
{
    CQvHttp::warmUp();
    // Reading the first picture looks through every picture format plugin
    // for the formats it offers; here that is done before the window needs it.
    if (m_applicationCame.get())
        (void)QImageReader::supportedImageFormats();
}

void StartupWarmup::runFonts()
{
    // Qt calls FcInit() again when it fills its database: done here, that
    // call finds everything loaded.
    FcInit();
    const bool application = m_applicationCame.get();
    if (application) {
        // Filled before the product's font is added: a font added to a
        // database not yet filled is read a second time when it is filled.
        const QFontDatabase filled;
    }
    m_fontsFilled.set_value();
    if (application && m_productFont.get_future().get())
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
    for (std::thread *t : {&m_http, &m_fonts})
        if (t->joinable())
            t->join();
}

StartupWarmup::~StartupWarmup()
{
    finish();
}
