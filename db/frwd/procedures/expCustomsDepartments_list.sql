select distinct cstmDepatment
from expLoadOrder
where cstmDepatment is not null and (@shipper_code is null or shipper_code = @shipper_code)
order by cstmDepatment;
-- The customs departments earlier load orders of a shipper used; of every
-- load order when no shipper is given.
-- @param @shipper_code int
-- @resultset
-- @column cstmDepatment nvarchar(255)
