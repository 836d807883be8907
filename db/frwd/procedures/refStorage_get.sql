select storage_id, storage_sname, storage_name, region_code, region_sname, region_name, regionOwner_code, partner_rname, partner_rsname
from vrefStorage
where storage_id = @storage_id;
-- One record of the book with the names it shows.
-- @param @storage_id int
-- @resultset
-- @column storage_id int
-- @column storage_sname nvarchar(7)
-- @column storage_name nvarchar(30)
-- @column region_code int
-- @column region_sname char(7)
-- @column region_name nvarchar(30)
-- @column regionOwner_code int
-- @column partner_rname nvarchar(100)
-- @column partner_rsname nvarchar(25)
