#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class ListEditor;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The friend window: remark, telephone numbers, labels, description text and
// picture of one friend. "完成" writes only what the user changed and closes
// on success; a failure is reported and the window stays open with the edits.
class uFriendWindow final : public QWidget {
    Q_OBJECT
public:
    explicit uFriendWindow(const QString &friendshipId, QWidget *parent = nullptr);

    // Single friend settings written for the detail pane; each returns the
    // result of the settings write.
    static std::optional<QString> updateUserStar(const QString &fuserid, const QString &state);
    static std::optional<QString> addBlackList(const QString &fuserid);
    static std::optional<QString> removeBlackList(const QString &fuserid);

    [[nodiscard]] QLineEdit *remarkEdit() const { return m_remark; }
    [[nodiscard]] ListEditor *telsEditor() const { return m_tels; }
    [[nodiscard]] ListEditor *labelsEditor() const { return m_labels; }
    [[nodiscard]] QTextEdit *descriptionEdit() const { return m_desc; }
    [[nodiscard]] QLabel *picture() const { return m_picture; }

    // "完成", as the button does.
    void submit();
    // Uploads the picture file as the description picture, as the upload
    // button does after its file dialog.
    void uploadPicture(const QString &fileName);

Q_SIGNALS:
    // "success", or the text of the failing write (a sentence for the user when it failed).
    void before_close_signal(const QString &result);
    // The picture upload ended (true: stored).
    void pictureUploaded(bool ok);

private:
    void showPicture(const QPixmap &picture);
    [[nodiscard]] QVariantMap storedDescription() const;
    [[nodiscard]] QString settingRecordId(const char *kind) const;

    QString m_id;
    QString m_fuserid;
    QString m_shownRemark;
    QStringList m_shownTels;
    QVariantList m_storedTels;
    QStringList m_shownLabels;
    QString m_shownText;
    QPixmap m_shownPicture;
    QLineEdit *m_remark = nullptr;
    ListEditor *m_tels = nullptr;
    ListEditor *m_labels = nullptr;
    QTextEdit *m_desc = nullptr;
    QLabel *m_picture = nullptr;
};
