select distinct cstmConsignee, bllShipper
from expLoadOrder
where frwdAgr_code = @frwdAgr_code;
-- The pairs of customs consignee and bill shipper earlier load orders of a
-- forwarding contract used.
-- @param @frwdAgr_code int
-- @resultset
-- @column cstmConsignee ntext
-- @column bllShipper ntext
