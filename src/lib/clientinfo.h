#pragma once

#include <QString>

// What the client tells the service and the user about itself.

// The client's system as the service knows it: "31" Windows, "32" Linux,
// "33" anything else; and the platform description (name-release-version).
[[nodiscard]] QString clientOsCode();
[[nodiscard]] QString clientOsDescription();

// Pages of the product's web site. The site's address is the deployment
// setting QV_WEB_URL (key qv_web_url of the configuration file).
[[nodiscard]] QString webSiteUrl();
[[nodiscard]] QString webPageUrl(const QString &path);
