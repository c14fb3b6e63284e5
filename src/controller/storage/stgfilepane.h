#pragma once

// The right pane for a file the browser does not preview (video, audio, web
// page, text and others): its icon, name and size, and "下载".

#include "controller/storage/ustgconst.h"

#include <QWidget>

class QLabel;
class QPushButton;

class StgFilePane final : public QWidget
{
    Q_OBJECT
public:
    // The name's room: a longer one ends in "…", whole in its tooltip.
    static constexpr int kNameWidth = 400;

    explicit StgFilePane(QWidget *parent = nullptr);

    void showEntry(const StgEntry &entry);
    [[nodiscard]] const StgEntry &entry() const { return m_entry; }
    [[nodiscard]] QLabel *nameLabel() const { return m_name; }
    [[nodiscard]] QLabel *sizeLabel() const { return m_size; }
    [[nodiscard]] QPushButton *downloadButton() const { return m_download; }

Q_SIGNALS:
    void downloadRequested(const StgEntry &entry);

private:
    StgEntry m_entry;
    QLabel *m_icon;
    QLabel *m_name;
    QLabel *m_size;
    QPushButton *m_download;
};
