select splace_id, storage_code, region_code, storage_sname, region_sname, splace_name, covered, splace_remark, archive_sign
from vrefStoragePlace
where splace_id = @splace_id;
-- One record of the book with the names it shows.
-- @param @splace_id int
-- @resultset
-- @column splace_id int
-- @column storage_code int
-- @column region_code int
-- @column storage_sname nvarchar(7)
-- @column region_sname char(7)
-- @column splace_name nvarchar(20)
-- @column covered char(3)
-- @column splace_remark nvarchar(50)
-- @column archive_sign char(1)
