/*
 * Passes its arguments to the base viewer, which does the work.
 */
#include "controller/storage/viewer/cvideoviewer.h"

CVideoViewer::CVideoViewer(const QStringList &ids, int pos, QWidget *parent) : CFileViewerBase(ids, pos, parent) {}
