/*
 * Reads the album and expression lists from the service and stores animations as files. Both list
 * calls pass their answer through requireList(), which turns a refusal into an exception, so an
 * empty list is not confused with a failed one. fetch_animation() returns false for an unusable
 * id, a wrong answer or a failed write, but lets exceptions from the request through.
 */
#include "cexpression.h"

#include "controller/message/interface/msgfolders.h"
#include "lib/qvhttp.h"
#include "lib/serviceconv.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

const ServiceJson &requireList(const ServiceJson &answer, const QString &path)
{
    if (!isSuccess(answer)) {
        const QString code = QString::number(resultCode(answer));
        throw QvHttpError::refused(code, (path + QStringLiteral(" refused: ") + code).toStdString());
    }
    return dataList(answer);
}

} // namespace

std::vector<ExpAlbum> CExpression::get_albums()
{
    const QString path = registryPath("EXP_ALBUMS_URL");
    std::vector<ExpAlbum> albums;
    const ServiceJson answer = CQvHttp::get_json(path);
    for (const ServiceJson &record : requireList(answer, path))
        albums.push_back({recordId(record), memberText(record, "name"), memberText(record, "portrait")});
    return albums;
}

std::vector<ExpItem> CExpression::get_expressions(const QString &albumId)
{
    const QString path = registryPath("EXP_EXPRESSIONS_URL");
    ServiceFilter filter;
    filter.where(QStringLiteral("album_id"), albumId);
    const QString url = withQuery(path, {{QStringLiteral("filter"), filter.toText(ServiceFilter::Spelling::Compact)},
                                         {QStringLiteral("rowcount"), QString::number(kMaxExpressions)}});
    std::vector<ExpItem> items;
    // Kept in a named variable because requireList() returns a reference, and the loop reads
    // through it.
    const ServiceJson answer = CQvHttp::get_json(url);
    for (const ServiceJson &record : requireList(answer, path)) {
        // The limit holds even if the service ignores rowcount: with 500 items stored, a 501st
        // record is not read.
        if (int(items.size()) == kMaxExpressions)
            break;
        items.push_back({recordId(record), memberText(record, "img_s_url")});
    }
    return items;
}

QByteArray CExpression::get_picture(const QString &address) { return CQvHttp::get_pic(completeServiceUrl(address)); }

bool CExpression::fetch_animation(const QString &expressionId)
{
    const QString file = msgfolders::animationPath(expressionId);
    if (file.isEmpty())
        return false;
    // An animation fetched on request is not downloaded again when the walk reaches it.
    if (QFileInfo::exists(file))
        return true;
    const QString path = QStringLiteral("/stg/v1/expressions/") + pathSegment(expressionId);
    // Animations are kept as files, not in the picture cache: an error page
    // kept there would stand for the animation for ever.
    const HttpResponse answer = CQvHttp::get(completeServiceUrl(path));
    // Both GIF signatures, GIF87a and GIF89a, begin with these four bytes.
    const QByteArray &bytes = answer.body;
    // An error page is not an animation: it must never stand in for the file.
    if (answer.status != 200 || !bytes.startsWith("GIF8"))
        return false;
    // The file gets its final name only in commit(). A partly written one would pass the exists()
    // test above and never be fetched again.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return false;
    return true;
}
