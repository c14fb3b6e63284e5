/*
 * Counts requests from the service's raw log, leaving out a GET that repeats an earlier one whose
 * connection served nothing more. The connection number is taken out of each entry, so that two
 * arrivals can be compared whole.
 */
#include "sentrequests.h"

#include "devserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct Arrival {
    QJsonObject request; // method, target, headers and body as they arrived
    qint64 connection = 0;
    bool resent = false;
};

} // namespace

int requestsMade(DevServer &server, const QByteArray &pathPrefix)
{
    QByteArray answer;
    // -1 tells an unreadable log from a count of zero.
    if (!server.hook("GET", QStringLiteral("_dev/log"), QByteArray(), &answer))
        return -1;
    QList<Arrival> log;
    for (const QJsonValue entry : QJsonDocument::fromJson(answer).object().value(QLatin1String("entries")).toArray()) {
        QJsonObject request = entry.toObject();
        const qint64 connection = request.take(QLatin1String("connection")).toVariant().toLongLong();
        log.append(Arrival{request, connection, false});
    }
    const auto servedLater = [&log](int index) {
        for (int i = index + 1; i < log.size(); ++i) {
            if (log.at(i).connection == log.at(index).connection)
                return true;
        }
        return false;
    };
    int made = 0;
    for (int i = 0; i < log.size(); ++i) {
        Arrival &arrival = log[i];
        if (!arrival.request.value(QLatin1String("target")).toString().toUtf8().startsWith(pathPrefix))
            continue;
        if (arrival.request.value(QLatin1String("method")).toString() == QLatin1String("GET")) {
            // Only the nearest earlier equal arrival is looked at, and a repeat cannot itself be
            // repeated: three equal GETs on connections 1, 2 and 3 count 1 + 0 + 1 = 2.
            for (int p = i - 1; p >= 0; --p) {
                if (log.at(p).request != arrival.request)
                    continue;
                arrival.resent = !log.at(p).resent && log.at(p).connection != arrival.connection && !servedLater(p);
                break;
            }
        }
        made += arrival.resent ? 0 : 1;
    }
    return made;
}
