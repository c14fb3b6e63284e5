#pragma once

#include "controller/storage/viewer/cfileviewerbase.h"

// A viewer with the base's behaviour only: the browser does not open it.
class CVideoViewer final : public CFileViewerBase
{
    Q_OBJECT
public:
    explicit CVideoViewer(const QStringList &lst_file_ids, int int_file_pos = 0, QWidget *parent = nullptr);
};
