select cargoGroupp_id, cargoGroupp_nativeCode, cargoGroupp_rshort, cargoGroupp_eshort, cargoGroupp_rname, cargoGroupp_ename, archive_sign
from vrefCargoGroupp
where cargoGroupp_id = @cargoGroupp_id;
-- One record of the book with the names it shows.
-- @param @cargoGroupp_id int
-- @resultset
-- @column cargoGroupp_id int
-- @column cargoGroupp_nativeCode nvarchar(20)
-- @column cargoGroupp_rshort nvarchar(32)
-- @column cargoGroupp_eshort nvarchar(32)
-- @column cargoGroupp_rname nvarchar(255)
-- @column cargoGroupp_ename nvarchar(255)
-- @column archive_sign char(1)
