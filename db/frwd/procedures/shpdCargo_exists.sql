-- The register row of a shipper's row identifier: always one row, whose key
-- is 0 when the identifier is not in the register yet.
-- @param @ID_SHPR nvarchar(38)
-- @resultset
-- @column shpdCargo_id int not null
select ifnull((select max(shpdCargo_id) from shpdCargo where ID_SHPR = @ID_SHPR), 0) as shpdCargo_id;
