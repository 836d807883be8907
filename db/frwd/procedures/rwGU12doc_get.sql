select gu12doc_id, gu12doc_number, gu12doc_regDate, gu12_rwCarCount, gu12_crgWghtNt
from vrwGU12doc
where gu12doc_id = @gu12doc_id;
-- One application.
-- @param @gu12doc_id int
-- @resultset
-- @column gu12doc_id int
-- @column gu12doc_number nvarchar(40)
-- @column gu12doc_regDate datetime
-- @column gu12_rwCarCount int
-- @column gu12_crgWghtNt decimal(12,3)
