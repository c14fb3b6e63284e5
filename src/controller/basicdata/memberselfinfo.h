#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTextEdit;
class RegionSelector;

// The user's own profile: signature, name, telephone number, gender, birthday
// and region. "完成" sends only what the user changed, against the record as
// the service holds it then; it stays disabled when the record did not load.
class member_selfInfo final : public QWidget {
    Q_OBJECT
public:
    explicit member_selfInfo(const QString &userId, QWidget *parent = nullptr);

    [[nodiscard]] QPushButton *submitButton() const { return m_submit; }
    [[nodiscard]] QTextEdit *signature() const { return m_desc; }
    [[nodiscard]] QLineEdit *nameEdit() const { return m_name; }
    [[nodiscard]] QLineEdit *telEdit() const { return m_tel; }
    [[nodiscard]] QComboBox *gender() const { return m_gender; }
    [[nodiscard]] QDateEdit *birthday() const { return m_birthday; }
    [[nodiscard]] RegionSelector *region() const { return m_region; }
    [[nodiscard]] bool recordLoaded() const { return m_loaded; }

    // The change "完成" sends for the record as fetched again.
    [[nodiscard]] QVariantMap changeAgainst(const QVariantMap &record) const;

Q_SIGNALS:
    // The record arrived (or failed: loaded false).
    void recordShown(bool loaded);
    // "完成" ended: "修改成功", "修改失败", or empty when nothing was sent.
    void submitted(const QString &outcome);

private:
    void showRecord(const std::optional<QVariantMap> &record);
    void submit();

    QString m_userId;
    QPushButton *m_submit;
    QTextEdit *m_desc;
    QLineEdit *m_name;
    QLineEdit *m_tel;
    QComboBox *m_gender;
    QDateEdit *m_birthday;
    RegionSelector *m_region;
    QWidget *m_headerBox;
    QDate m_shownDate;
    bool m_loaded = false;
};
