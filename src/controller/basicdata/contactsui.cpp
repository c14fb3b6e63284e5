#include "contactsui.h"

#include "lib/file/filehelp.h"
#include "lib/userfailure.h"
#include "view/messagebox.h"

#include <QWidget>

#include <stdexcept>

namespace contactsui
{

void applyStyle(QWidget *window)
{
    window->setStyleSheet(readQss(QStringLiteral("./resources/styleui.css")));
}

MessageBox *showToast(const QString &text, QWidget *anchor)
{
    auto *toast = new MessageBox(text);
    if (anchor) {
        const QWidget *window = anchor->window();
        toast->move(window->geometry().center() - QPoint(toast->width() / 2, toast->height() / 2));
    }
    toast->show();
    return toast;
}

QString outcomeText(const std::optional<QString> &value)
{
    if (!value || *value == QLatin1String("error"))
        return userFailureText(std::runtime_error("no answer"));
    bool isCode = false;
    value->toLongLong(&isCode);
    return isCode ? userRefusalText(*value) : *value;
}

QString withOutcome(const QString &pattern, const std::optional<QString> &value)
{
    QString text = pattern;
    return text.replace(QStringLiteral("{0}"), outcomeText(value));
}

int characterCount(const QString &text)
{
    return text.toUcs4().size();
}

QString cut(const QString &text, int limit, int keep)
{
    const QVector<uint> characters = text.toUcs4();
    if (characters.size() <= limit)
        return text;
    return QString::fromUcs4(characters.constData(), keep) + QStringLiteral("...");
}

} // namespace contactsui
