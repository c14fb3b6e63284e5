/*
 * Edits what the user keeps about one friend: remark, telephone numbers, labels, description and a
 * picture. The constructor loads the friendship record and remembers the displayed values in the
 * m_shown members; submit compares the editors with them, writes the settings that differ and
 * deletes those that were emptied, except the description. The picture does not wait for submit:
 * uploadPicture stores it as soon as it is chosen. Text and picture share one describe setting, so
 * both paths read it again and replace only their own half.
 */
#include "ufriendwindow.h"

#include "avatarlabel.h"
#include "contactavatars.h"
#include "contactsui.h"
#include "dialogparts.h"
#include "friendnotepicture.h"
#include "interface/cfriendinterface.h"
#include "interface/cusersetinterface.h"
#include "listeditor.h"
#include "view/elidedlabel.h"
#include "view/iconbuttonname.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QIcon>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace
{

const QString kFriend = QStringLiteral("friend");

// The fixed width and right alignment make the editors of the different rows start at the same x
// position.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFixedWidth(50);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A small button over the description picture: its picture, and what it does
// in its tooltip and for assistive tools.
QPushButton *pictureButton(const char *objectName, const char *picture, const QString &purpose, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setIcon(QIcon(QStringLiteral("./resources/icon/") + QString::fromLatin1(picture)));
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(20, 20);
    nameIconButton(button, purpose);
    return button;
}

// Writes a single setting as a list with one map, for example userstar mapped to its state. submit
// passes the same shape with several maps at once.
std::optional<QString> writeOne(const QString &fuserid, const char *kind, const QVariant &value)
{
    return CUsersetInterface::update_userset(fuserid, kFriend, {QVariantMap{{QString::fromLatin1(kind), value}}});
}

// Drops texts made of white space alone but returns the others untrimmed, so surrounding spaces in
// a label are kept.
QStringList withoutBlanks(const QStringList &texts)
{
    QStringList out;
    for (const QString &t : texts) {
        if (!t.trimmed().isEmpty())
            out << t;
    }
    return out;
}

} // namespace

std::optional<QString> uFriendWindow::updateUserStar(const QString &fuserid, const QString &state)
{
    return writeOne(fuserid, "userstar", state);
}

std::optional<QString> uFriendWindow::addBlackList(const QString &fuserid)
{
    return writeOne(fuserid, "blacklist", QStringLiteral("1"));
}

// Taking a friend off the list overwrites the setting with 0 rather than deleting its record.
std::optional<QString> uFriendWindow::removeBlackList(const QString &fuserid)
{
    return writeOne(fuserid, "blacklist", QStringLiteral("0"));
}

uFriendWindow::uFriendWindow(const QString &friendshipId, QWidget *parent) : QWidget(parent), m_id(friendshipId)
{
    // Closing destroys the window, so its last signal has to be emitted before close is called.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(400, 640);
    setObjectName(QStringLiteral("friend_window"));
    setWindowTitle(QStringLiteral("设置备注和标签"));
    contactsui::applyStyle(this);
    const QVariantMap details = CFriendInterface::get_native_friendByID(friendshipId).value_or(QVariantMap());
    // Two ids are in play: m_id names the friendship, while the settings are read and written
    // under the fuserid from its record.
    m_fuserid = details.value(QStringLiteral("fuserid")).toString();
    const QString name = details.value(QStringLiteral("username")).toString();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    auto *submitButton = new QPushButton(QStringLiteral("完成"), this);
    submitButton->setObjectName(QStringLiteral("submit"));
    layout->addWidget(submitButton, 0, Qt::AlignRight);
    connect(submitButton, &QPushButton::clicked, this, &uFriendWindow::submit);
    layout->addSpacing(10);
    auto *avatars = new ContactAvatars(this, 1);
    layout->addWidget(avatarlabel::make(name, details.value(QStringLiteral("avatar")).toString(), 33, "header33",
                                        "header_img", avatars, this),
                      0, Qt::AlignHCenter);
    QLabel *nameLabel = dialogparts::elided(name, this);
    nameLabel->setMaximumWidth(260);
    layout->addWidget(nameLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(10);

    auto *remarkRow = new QHBoxLayout;
    remarkRow->setSpacing(5);
    remarkRow->addWidget(caption(QStringLiteral("备注"), this));
    m_remark = new QLineEdit(this);
    m_remark->setObjectName(QStringLiteral("show_input"));
    m_remark->setFixedSize(200, 30);
    m_remark->setText(name);
    // The edit starts with the name shown, and submit compares with this copy, so an untouched
    // name is not written as a remark.
    m_shownRemark = name;
    remarkRow->addWidget(m_remark);
    remarkRow->addStretch();
    layout->addLayout(remarkRow);
    layout->addSpacing(20);

    // The full entries are kept beside the plain numbers because submit needs their phoneType
    // again. Both lists must share the same indexes, since the list editor hands an index back as
    // a row's origin.
    m_storedTels = details.value(QStringLiteral("tels")).toList();
    for (const QVariant &tel : m_storedTels)
        m_shownTels << tel.toMap().value(QStringLiteral("phone")).toString();
    auto *telRow = new QHBoxLayout;
    telRow->setSpacing(5);
    telRow->addWidget(caption(QStringLiteral("电话"), this), 0, Qt::AlignTop);
    m_tels = new ListEditor(m_shownTels, this);
    telRow->addWidget(m_tels);
    layout->addLayout(telRow);
    layout->addSpacing(5);

    m_shownLabels = details.value(QStringLiteral("label")).toStringList();
    auto *labelRow = new QHBoxLayout;
    labelRow->setSpacing(5);
    labelRow->addWidget(caption(QStringLiteral("标签"), this), 0, Qt::AlignTop);
    m_labels = new ListEditor(m_shownLabels, this);
    labelRow->addWidget(m_labels);
    layout->addLayout(labelRow);
    layout->addSpacing(5);

    // This setting holds two values, the text under txt and the picture's reference under imgurl.
    const QVariantMap describe = details.value(QStringLiteral("describe")).toMap();
    m_shownText = describe.value(QStringLiteral("txt")).toString();
    m_desc = new QTextEdit(this);
    m_desc->setObjectName(QStringLiteral("show_desc"));
    m_desc->setAcceptRichText(false);
    m_desc->setFixedHeight(100);
    m_desc->setPlaceholderText(QStringLiteral("描述信息（不超过200个字）"));
    m_desc->setPlainText(m_shownText);
    layout->addWidget(m_desc);
    layout->addSpacing(5);

    m_picture = new QLabel(QStringLiteral("描述图片"), this);
    m_picture->setObjectName(QStringLiteral("show_desc_img"));
    m_picture->setFixedSize(380, 100);
    m_picture->setAlignment(Qt::AlignCenter);
    // A child of the picture label, so it lies over the picture: x is 380 - 40 = 340 and y is 100
    // - 20 = 80, the lower right corner, just wide enough for two buttons of 20 pixels.
    auto *tool = new QWidget(m_picture);
    tool->setGeometry(380 - 40, 100 - 20, 40, 20);
    auto *toolLayout = new QHBoxLayout(tool);
    toolLayout->setContentsMargins(0, 0, 0, 0);
    toolLayout->setSpacing(0);
    auto *upload = pictureButton("upload_btn", "upload16_16.png", QStringLiteral("上传描述图片"), tool);
    // Enlarging the picture is not offered yet: the button stays, greyed.
    auto *expand = pictureButton("expand_btn_none", "expand16_16.png", QStringLiteral("查看大图"), tool);
    expand->setEnabled(false);
    toolLayout->addWidget(upload);
    toolLayout->addWidget(expand);
    layout->addWidget(m_picture);
    layout->addStretch();
    connect(upload, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("打开图片"), QString(),
                                                          QStringLiteral("Image files(*.jpg *.jpeg *.gif *.png)"));
        // The name is empty when the user cancels the file dialog.
        if (!file.isEmpty())
            uploadPicture(file);
    });

    const QString imgurl = describe.value(QStringLiteral("imgurl")).toString();
    if (!imgurl.isEmpty()) {
        // The worker downloads and decodes into a QImage, which may be used off the GUI thread;
        // the conversion to a QPixmap is left to the result handler. A failed download or
        // undecodable data gives a null image, and the placeholder text stays.
        contactsui::runInBackground<QImage>(
            this,
            [imgurl] {
                QImage image;
                if (const auto bytes = friendnotepicture::download(imgurl))
                    image.loadFromData(*bytes);
                return image;
            },
            [this](const QImage &image) {
                if (!image.isNull()) {
                    // Remembered as the last stored picture, the one a failed upload goes back to.
                    m_shownPicture = QPixmap::fromImage(image);
                    showPicture(m_shownPicture);
                }
            });
    }
}

void uFriendWindow::showPicture(const QPixmap &picture)
{
    // A null picture brings the placeholder text back, which also covers a failed upload when
    // there was no earlier picture.
    if (picture.isNull()) {
        m_picture->setPixmap(QPixmap());
        m_picture->setText(QStringLiteral("描述图片"));
        return;
    }
    // Stretches the picture to exactly 380 by 100, since scaled ignores the proportions by
    // default.
    m_picture->setPixmap(picture.scaled(380, 100));
}

// Reads the describe setting as stored at the moment of the call, not as shown at opening. Its
// sinfo field is JSON text that becomes a map with keys such as txt and imgurl; with no record, or
// text that is not a JSON object, the map is empty.
QVariantMap uFriendWindow::storedDescription() const
{
    const QVariantList records = CUsersetInterface::get_one_native(m_fuserid, kFriend, QStringLiteral("describe"));
    if (records.isEmpty())
        return {};
    return QJsonDocument::fromJson(records.first().toMap().value(QStringLiteral("sinfo")).toString().toUtf8())
        .object()
        .toVariantMap();
}

// Finds the id that delete_userset needs for a setting of this kind; an empty string means no such
// record is stored.
QString uFriendWindow::settingRecordId(const char *kind) const
{
    const QVariantList records = CUsersetInterface::get_one_native(m_fuserid, kFriend, QString::fromLatin1(kind));
    return records.isEmpty() ? QString() : records.first().toMap().value(QStringLiteral("id")).toString();
}

void uFriendWindow::uploadPicture(const QString &fileName)
{
    // Only a file that decodes as a picture goes to the service.
    QImageReader reader(fileName);
    const QImage image = reader.read();
    if (image.isNull()) {
        contactsui::showToast(QStringLiteral("上传失败"), this);
        Q_EMIT pictureUploaded(false);
        return;
    }
    // Shown before the upload begins, so the user sees the choice at once; the handler puts
    // m_shownPicture back if a later step fails.
    showPicture(QPixmap::fromImage(image));
    const QString fuserid = m_fuserid;
    contactsui::runInBackground<std::optional<QString>>(
        this, [fuserid, fileName] { return friendnotepicture::upload(fuserid, fileName); },
        [this, image](const std::optional<QString> &fileid) {
            bool ok = false;
            if (fileid) {
                // Read after the upload rather than before, so a text saved while it was running
                // is kept.
                QVariantMap describe = storedDescription();
                // With no description stored yet, an empty text is added so that the written
                // setting has both keys.
                if (!describe.contains(QStringLiteral("txt")))
                    describe.insert(QStringLiteral("txt"), QString());
                describe.insert(QStringLiteral("imgurl"), *fileid);
                // The upload alone is not enough: the picture counts as stored only when the
                // setting that refers to it was written too.
                const auto written = writeOne(m_fuserid, "describe", describe);
                ok = written && *written == QLatin1String("success");
            }
            if (ok) {
                m_shownPicture = QPixmap::fromImage(image);
            } else {
                contactsui::showToast(QStringLiteral("上传失败"), this);
                showPicture(m_shownPicture);
            }
            Q_EMIT pictureUploaded(ok);
        });
}

// Gathers the changed settings into a single update call, then deletes the emptied ones one by
// one, stopping at the first failure. The window closes on success only, so after a failure the
// input is still there to try again.
void uFriendWindow::submit()
{
    QVariantList entries;
    QStringList removals; // setting kinds the user emptied

    // Blank rows are left out before the comparison, so a row that was added but not filled makes
    // no change.
    const QStringList labels = withoutBlanks(m_labels->texts());
    if (labels != m_shownLabels) {
        if (labels.isEmpty())
            removals << QStringLiteral("label");
        else
            entries << QVariantMap{{QStringLiteral("label"), labels}};
    }

    QStringList phones;
    QVariantList tels;
    for (int row = 0; row < m_tels->rows(); ++row) {
        const QString phone = m_tels->texts().at(row);
        if (phone.trimmed().isEmpty())
            continue;
        // Two lists grow side by side: phones is compared with what was shown, tels carries the
        // types and is what gets sent.
        phones << phone;
        // A row keeps the kind of the number it came from; new rows are mobiles.
        const int origin = m_tels->origin(row);
        QString type = QStringLiteral("手机");
        // Deleting the second of three numbers leaves the third in row 1 with origin 2, so its
        // type still comes from stored entry 2. A new row's origin of -1 fails this test, and an
        // entry without a type keeps the default.
        if (origin >= 0 && origin < m_storedTels.size()) {
            const QString stored = m_storedTels.at(origin).toMap().value(QStringLiteral("phoneType")).toString();
            if (!stored.isEmpty())
                type = stored;
        }
        tels << QVariantMap{{QStringLiteral("phone"), phone}, {QStringLiteral("phoneType"), type}};
    }
    // A change to one number sends the whole list again, not just that number.
    if (phones != m_shownTels) {
        if (phones.isEmpty())
            removals << QStringLiteral("tels");
        else
            entries << QVariantMap{{QStringLiteral("tels"), tels}};
    }

    const QString remark = m_remark->text();
    // The value of this setting is itself a map with a remark key, which is why the name appears
    // twice when it is written.
    if (remark != m_shownRemark) {
        if (remark.isEmpty())
            removals << QStringLiteral("remark");
        else
            entries << QVariantMap{{QStringLiteral("remark"), QVariantMap{{QStringLiteral("remark"), remark}}}};
    }

    const QString text = m_desc->toPlainText();
    if (text != m_shownText) {
        // The stored description as it is now: a picture uploaded meanwhile stays.
        QVariantMap describe = storedDescription();
        if (!describe.contains(QStringLiteral("imgurl")))
            describe.insert(QStringLiteral("imgurl"), QString());
        // An emptied text is written as an empty string and not added to the removals, because
        // deleting the setting would take the picture's reference with it.
        describe.insert(QStringLiteral("txt"), text);
        entries << QVariantMap{{QStringLiteral("describe"), describe}};
    }

    // Starts as success so that removals still run when there is nothing to write, and an
    // untouched form closes without any update or deletion.
    std::optional<QString> result = QStringLiteral("success");
    if (!entries.isEmpty())
        result = CUsersetInterface::update_userset(m_fuserid, kFriend, entries);
    for (const QString &kind : removals) {
        if (!result || *result != QLatin1String("success"))
            break;
        const QString record = settingRecordId(kind.toLatin1().constData());
        // A kind without a stored record needs no deletion and does not count as a failure. An
        // emptied remark can be such a case, since the edit starts from the username.
        if (record.isEmpty())
            continue;
        const auto deleted = CUsersetInterface::delete_userset(record);
        // A deletion reports success with a different text than an update. That text is not copied
        // into result, which has to stay success for the next round and for the outcome below.
        if (!deleted || *deleted != QStringLiteral("删除成功"))
            result = deleted;
    }
    const QString outcome = contactsui::outcomeText(result);
    // Emitted for failures as well, and ahead of close, which destroys the window.
    Q_EMIT before_close_signal(outcome);
    if (outcome == QLatin1String("success"))
        close();
}
