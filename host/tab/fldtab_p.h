#pragma once
// Internal: what the folder page's files share.

#include <QString>

namespace fldtab {

// The regions of the page's left side, by the actions that show them.
inline constexpr const char *kLeftRegions[] = {"acShowFoldersTree", "acShowPropertyRegion", "acShowStatusRegion",
                                               "acShowQueryRegion", "acShowCommandsRegion"};

// The information browser's page: an empty body until a plug-in fills it.
inline QString infoPage(const QString &body)
{
    return QStringLiteral("<html><head><style>p, td { font-family: \"MS Sans Serif\"; font-size: 8pt; }"
                          " body { margin: 0; border: 0; background-color: #FFFFE1; }</style></head>"
                          "<body bgcolor=\"#FFFFE1\">")
           + body + QStringLiteral("</body></html>");
}

} // namespace fldtab
