select distinct bllGoodsDescr
from expLoadOrder
where bllGoodsDescr is not null and (@shipper_code is null or shipper_code = @shipper_code)
order by bllGoodsDescr;
-- The bill of lading goods descriptions earlier load orders of a shipper used; of every
-- load order when no shipper is given.
-- @param @shipper_code int
-- @resultset
-- @column bllGoodsDescr ntext
