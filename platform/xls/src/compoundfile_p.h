#pragma once
// The compound file of an Excel 97 workbook, checked before FreeXL opens it.
// FreeXL trusts the header and the directory it is given: a name length past
// the entry's 64 bytes has it read far past its buffers, a chain that loops
// has it follow the loop for as long as the memory lasts. Every field it
// reads is checked here against what a sound writer writes, and the workbook
// stream is handed back as FreeXL itself will read it.

#include <QByteArray>
#include <QtGlobal>

#include <functional>

class QIODevice;

namespace qv::xls::detail {

enum class FileCheck { Sound, Refused, Interrupted };

// The stream FreeXL takes for the workbook, its bytes as FreeXL will read
// them: empty, and *found false, when its scan of the directory finds none.
// Refused when any field of the header or of a directory entry is one no
// sound writer writes (the file is then not given to FreeXL), or when the
// file ends before size bytes; Interrupted when interrupted() answered true
// (it is asked every megabyte or so of a large file).
FileCheck checkedWorkbookStream(QIODevice &file, qint64 size, QByteArray *stream, bool *found,
                                const std::function<bool()> &interrupted);

} // namespace qv::xls::detail
