/*
 * Passes friend picture uploads and downloads to the storage service and turns failures into empty
 * results.
 */
#include "friendnotepicture.h"

#include "controller/storage/interface/cusernotepics.h"
#include "lib/serviceconv.h"

namespace friendnotepicture {

std::optional<QString> upload(const QString &fuserid, const QString &fileName)
{
    return guarded([&]() -> std::optional<QString> {
               const CStgBase::Json answer = CUserNotePics::create(fuserid, fileName);
               // An accepted answer without a file id counts as a failure too, since the picture
               // could not be fetched again.
               const QString fileid = CStgBase::succeeded(answer) ? memberText(answer, "fileid") : QString();
               if (fileid.isEmpty()) {
                   reportServiceFailure(QStringLiteral("friend note picture refused"));
                   return std::nullopt;
               }
               return fileid;
           })
        .value_or(std::nullopt);
}

std::optional<QByteArray> download(const QString &fileid)
{
    return guarded([&] { return CUserNotePics::query(fileid); });
}

} // namespace friendnotepicture
