select distinct bllConsignee
from expLoadOrder
where bllConsignee is not null and (@shipper_code is null or shipper_code = @shipper_code)
order by bllConsignee;
-- The bill of lading consignee texts earlier load orders of a shipper used; of every
-- load order when no shipper is given.
-- @param @shipper_code int
-- @resultset
-- @column bllConsignee ntext
