-- Column widths in the demo metadata are pixels, as the grid takes them. The
-- family modules above wrote most of theirs as character counts; any width
-- under 40 is one of those (no real column is that narrow in pixels) and is
-- turned into pixels at about 8 a character.
update qvEntityParms set colWidth = colWidth * 8 where abs(colWidth) between 1 and 39;
update qvFolderColumns set colWidth = colWidth * 8 where abs(colWidth) between 1 and 39;
