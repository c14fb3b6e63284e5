#pragma once

// The drive tab "云盘": the browser laid out as a left pane (tool bar and the
// view in use) and a right pane (placeholder, viewer or file pane).

#include "controller/storage/cstgmodelbase.h"

class CStgMain2 final : public CStgModelBase {
    Q_OBJECT
public:
    explicit CStgMain2(QWidget *parent = nullptr);

    [[nodiscard]] QToolButton *backButton() const { return m_back; }
    [[nodiscard]] QToolButton *forwardButton() const { return m_forward; }
    [[nodiscard]] QToolButton *listButton() const { return m_list; }
    [[nodiscard]] QToolButton *thumButton() const { return m_thum; }
    [[nodiscard]] QWidget *placeholder() const { return m_placeholder; }

    // The style of a tool-bar picture button: stem "back", "forward",
    // "viewtypelist" or "viewtypepic"; withDisabled adds the disabled picture.
    [[nodiscard]] static QString toolButtonStyle(const QString &stem, bool withDisabled);

private:
    QWidget *buildLeft();
    QWidget *buildRight();

    QToolButton *m_list = nullptr;
    QToolButton *m_thum = nullptr;
};
