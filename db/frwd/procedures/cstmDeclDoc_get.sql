select cstmDeclDoc_id, cstmDocStatus, cstmDocType_code, cstmDocType_descr, cstmDocNumber, dateBegin, dateReturn,
       totalWeightGross, totalWeightNett, totalPlaceCount, totalCargoAmount
from vcstmDeclDoc
where cstmDeclDoc_id = @cstmDeclDoc_id;
-- One declaration with the name of its type.
-- @param @cstmDeclDoc_id int
-- @resultset
-- @column cstmDeclDoc_id int
-- @column cstmDocStatus int
-- @column cstmDocType_code nvarchar(3)
-- @column cstmDocType_descr nvarchar(80)
-- @column cstmDocNumber nvarchar(23)
-- @column dateBegin datetime
-- @column dateReturn datetime
-- @column totalWeightGross decimal(12,3)
-- @column totalWeightNett decimal(12,3)
-- @column totalPlaceCount int
-- @column totalCargoAmount decimal(12,3)
