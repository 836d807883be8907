select distinct deliveryPlace
from expLoadOrder
where deliveryPlace is not null and (@shipper_code is null or shipper_code = @shipper_code)
order by deliveryPlace;
-- The places of delivery earlier load orders of a shipper used; of every
-- load order when no shipper is given.
-- @param @shipper_code int
-- @resultset
-- @column deliveryPlace nvarchar(100)
