select cstmDeclDoc_id, cstmDocType_code
from cstmDeclDoc
where cstmDocNumber = @cstmDocNumber;
-- The declarations of this number (a receiving act links its items to the one
-- it finds and creates the declaration when there is none).
-- @param @cstmDocNumber nvarchar(23)
-- @resultset
-- @column cstmDeclDoc_id int
-- @column cstmDocType_code nvarchar(3)
