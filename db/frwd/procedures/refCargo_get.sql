select cargo_id, cargo_nativeCode, cargo_rshort, cargo_eshort, cargo_rname, cargo_ename, archive_sign, cargoJoin_code, cargoGroupp_code, cargoGroupp_rshort, cargoGroupp_eshort, cargoGroupp_rname, cargoGroupp_ename
from vrefCargo
where cargo_id = @cargo_id;
-- One record of the book with the names it shows.
-- @param @cargo_id int
-- @resultset
-- @column cargo_id int
-- @column cargo_nativeCode nvarchar(20)
-- @column cargo_rshort nvarchar(32)
-- @column cargo_eshort nvarchar(32)
-- @column cargo_rname nvarchar(255)
-- @column cargo_ename nvarchar(255)
-- @column archive_sign char(1)
-- @column cargoJoin_code int
-- @column cargoGroupp_code int
-- @column cargoGroupp_rshort nvarchar(32)
-- @column cargoGroupp_eshort nvarchar(32)
-- @column cargoGroupp_rname nvarchar(255)
-- @column cargoGroupp_ename nvarchar(255)
