select distinct cstmConsignee
from expLoadOrder
where cstmConsignee is not null and (@frwdAgr_code is null or frwdAgr_code = @frwdAgr_code)
order by cstmConsignee;
-- The customs consignee texts earlier load orders of a forwarding contract used; of every
-- load order when no forwarding contract is given.
-- @param @frwdAgr_code int
-- @resultset
-- @column cstmConsignee ntext
