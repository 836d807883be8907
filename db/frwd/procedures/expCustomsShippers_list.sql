select distinct cstmShipper
from expLoadOrder
where cstmShipper is not null and (@shipper_code is null or shipper_code = @shipper_code)
order by cstmShipper;
-- The customs shipper texts earlier load orders of a shipper used; of every
-- load order when no shipper is given.
-- @param @shipper_code int
-- @resultset
-- @column cstmShipper ntext
