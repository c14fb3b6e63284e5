// The meetings form's day list with 2,000 reservations on one day: the time
// from choosing the day to the rows shown, and the memory they take above
// the empty form. Baseline in the same run: fetching and parsing the same
// list answer alone. Targets: 2,000 rows in at most 0.5 s and 50 MB.

#include "benchmemory.h"
#include "devserver.h"
#include "signin.h"

#include "controller/meeting/memberlookups.h"
#include "controller/meeting/qvmainright.h"
#include "controller/meeting/umettingmainform.h"
#include "controller/meeting/interface/cmtc.h"
#include "lib/jsonwriter.h"
#include "lib/qvhttp.h"

#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Binary megabytes: 1,048,576 bytes give 1.0.
double mb(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

// Both the size of the generated answer and the number of rows that must be shown for the targets
// to count as met.
constexpr int kRows = 2000;

// The list answer: kRows reservations starting on `day`, half of them the
// demo user's own (those need their members).
QByteArray listAnswer(const QDate &day)
{
    ServiceJson data = ServiceJson::array();
    // The starts lie 40 seconds apart from 00:05, so the last one is 1999 * 40 = 79,960 s later,
    // at 22:17:40, and all 2,000 stay on the one day.
    const QDateTime first(day, QTime(0, 5));
    for (int i = 0; i < kRows; ++i) {
        const QDateTime start = first.addSecs(qint64(i) * 40);
        // Even numbers belong to the signed-in user 10001 and odd ones to 10002, which makes 1,000
        // own rows.
        const bool own = i % 2 == 0;
        ServiceJson r = ServiceJson::object();
        r["seqid"] = std::to_string(9300000 + i);
        r["theme"] = toStd(QStringLiteral("会议%1").arg(i));
        r["timestamp"] = std::to_string(start.toSecsSinceEpoch());
        r["duration"] = "30";
        r["conftype"] = "1";
        r["confid"] = "8001000001";
        r["accid"] = own ? "1000000001" : "1000000002";
        r["accname"] = toStd(QStringLiteral("澄汇科技有限公司"));
        r["userid"] = own ? "10001" : "10002";
        r["username"] = toStd(QStringLiteral("张伟"));
        r["password"] = "";
        r["islisten"] = "0";
        r["isoffmasvideo"] = "0";
        // Written from the same value as the timestamp above, so the two forms of the start agree.
        r["starttime"] = toStd(start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        r["invitationtxt"] = toStd(QStringLiteral("邀请您参加会议%1").arg(i));
        data.push_back(std::move(r));
    }
    ServiceJson answer = ServiceJson::object();
    answer["result"] = 0;
    answer["data"] = std::move(data);
    answer["totalelements"] = kRows;
    return toJsonText(answer);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir work;
    // Relative paths used during the run land in the temporary folder, which is removed at the
    // end.
    QDir::setCurrent(work.path());

    DevServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the development service did not start: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    signInAs(server);
    // A month ahead, so that every reservation still lies in the future.
    const QDate day = QDate::currentDate().addDays(30);
    const QByteArray answer = listAnswer(day);
    DevServerFault list;
    // The prepared text replaces the service's own list, so the baseline and the form both get the
    // same 2,000 rows.
    list.body = answer;
    server.setFault(QStringLiteral("/mtc/v1/reservations"), list);

    // Baseline: the same answer fetched and parsed, nothing built.
    QElapsedTimer clock;
    clock.start();
    // Runs before the form exists, so nothing else competes with the fetch and the parsing.
    const ServiceJson fetched = CQvHttp::get_json(registryPath("MTC_RESERVATION_URL") + CMTC::ownReservationsQuery());
    const double fetchSeconds = double(clock.nsecsElapsed()) / 1e9;
    const std::size_t fetchedRows = fetched.at("data").size();

    UmettingMainForm form;
    form.show();
    QCoreApplication::processEvents();
    // Taken once the empty form is shown, so that its own memory is part of the base. The peak is
    // reset after that, which leaves the building of the form out of it.
    const qint64 emptyForm = currentMemory();
    resetPeak();

    clock.restart();
    // Setting the date starts the loading; the clock covers this call and the layout and painting
    // that follow.
    form.dayEdit()->setDate(day);
    QCoreApplication::processEvents(); // laid out and painted
    const double showSeconds = double(clock.nsecsElapsed()) / 1e9;
    // Counts the row widgets really built, so an incomplete list cannot pass as fast.
    const int shown = form.dayListWidget()->findChildren<QVMainRight *>().size();
    const qint64 afterRows = currentMemory();
    // Read before the wait for the member look-ups, so that the wait does not add to the figure
    // for the rows.
    const qint64 peakRows = peakMemory();

    clock.restart();
    form.memberLookups()->waitForDone();
    // Lets the main thread handle what the finished look-ups have queued for it, which belongs to
    // their time.
    QCoreApplication::processEvents();
    const double lookupSeconds = double(clock.nsecsElapsed()) / 1e9;

    std::printf("day list, %d rows (%zu in the answer, %d KB):\n", shown, fetchedRows, int(answer.size() / 1024));
    std::printf("  shown in %.3f s (target <= 0.5 s); the answer alone %.3f s, ratio %.1f\n", showSeconds,
                fetchSeconds, fetchSeconds > 0 ? showSeconds / fetchSeconds : 0.0);
    std::printf("  memory above the empty form %.1f MB now, %.1f MB at peak (target <= 50 MB)\n",
                mb(afterRows - emptyForm), mb(peakRows - emptyForm));
    std::printf("  background member look-ups of the %d own rows done %.3f s later\n", shown / 2, lookupSeconds);
    // The peak decides, not the memory left afterwards: 80 MB for the empty form and 120 MB at
    // peak make 40 MB, which is within the target.
    const bool met = shown == kRows && showSeconds <= 0.5 && mb(peakRows - emptyForm) <= 50.0;
    std::printf("  %s\n", met ? "targets met" : "TARGETS MISSED");
    // A missed target is only printed; the status is 1 just when the service did not start.
    return 0;
}
