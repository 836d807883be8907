-- One contract's header with the partners' names.
-- @param @agreement_id int
-- @resultset
-- @column agreement_id int
-- @column agrStatus int
-- @column agrNumber nvarchar(20)
-- @column agrStartDate datetime
-- @column client_code int
-- @column client_rname nvarchar(100)
-- @column executor_code int
-- @column executor_rname nvarchar(100)
select agreement_id, agrStatus, agrNumber, agrStartDate, client_code, client_rname, executor_code, executor_rname
from vcmrAgreement where agreement_id = @agreement_id;
