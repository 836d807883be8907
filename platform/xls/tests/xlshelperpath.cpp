// Every test binary of the reader runs the helper built beside the
// deliverables: the tests themselves live elsewhere.
#include "qv/xlsreader.h"

namespace {

const bool named = [] {
    qv::xls::Reader::setHelperProgram(QStringLiteral(QV_XLS_HELPER));
    return true;
}();

} // namespace
