select distinct bllShipper
from expLoadOrder
where bllShipper is not null and (@frwdAgr_code is null or frwdAgr_code = @frwdAgr_code)
order by bllShipper;
-- The bill of lading shipper texts earlier load orders of a forwarding contract used; of every
-- load order when no forwarding contract is given.
-- @param @frwdAgr_code int
-- @resultset
-- @column bllShipper ntext
