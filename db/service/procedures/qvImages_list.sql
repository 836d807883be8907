-- Pictures of folders and statuses.
-- @resultset
-- @column img_id int identity
-- @column img16x16 image
-- @column img24x24 image
-- @column img32x32 image
-- @column imgGroupp nvarchar(32)
-- @column imgDescr nvarchar(255)
select img_id, img16x16, img24x24, img32x32, imgGroupp, imgDescr
from qvImages
order by img_id;
