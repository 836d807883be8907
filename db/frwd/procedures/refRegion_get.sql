select region_id, region_sname, region_name, regionOwner_code, partner_rname, partner_rsname
from vrefRegion
where region_id = @region_id;
-- One record of the book with the names it shows.
-- @param @region_id int
-- @resultset
-- @column region_id int
-- @column region_sname char(7)
-- @column region_name nvarchar(30)
-- @column regionOwner_code int
-- @column partner_rname nvarchar(100)
-- @column partner_rsname nvarchar(25)
