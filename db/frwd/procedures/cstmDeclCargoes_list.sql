select cstmDeclCargo_id, cstmDeclDoc_code, cstmDeclCargo_SN, cstmCargo_code, cargoDescription, cargoWeightGross,
       cargoWeightNett, cargoPlaceCount, cargoAmount
from cstmDeclCargo
where cstmDeclDoc_code = @cstmDeclDoc_code
order by cstmDeclCargo_SN, cstmDeclCargo_id;
-- The declared cargoes of one declaration, by their number in it.
-- @param @cstmDeclDoc_code int
-- @resultset
-- @column cstmDeclCargo_id int
-- @column cstmDeclDoc_code int
-- @column cstmDeclCargo_SN int
-- @column cstmCargo_code nvarchar(12)
-- @column cargoDescription nvarchar(255)
-- @column cargoWeightGross decimal(12,3)
-- @column cargoWeightNett decimal(12,3)
-- @column cargoPlaceCount int
-- @column cargoAmount decimal(12,3)
