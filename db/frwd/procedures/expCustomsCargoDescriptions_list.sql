select distinct cstmCargoDescr
from expLoadOrder
where cstmCargoDescr is not null and (@shipper_code is null or shipper_code = @shipper_code)
order by cstmCargoDescr;
-- The customs cargo descriptions earlier load orders of a shipper used; of every
-- load order when no shipper is given.
-- @param @shipper_code int
-- @resultset
-- @column cstmCargoDescr ntext
