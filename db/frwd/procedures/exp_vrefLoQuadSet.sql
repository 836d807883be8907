select distinct cstmShipper, deliveryTerm_code, deliveryPlace, cstmDepatment
from expLoadOrder
where shipper_code = @shipper_code;
-- The sets of customs shipper, delivery term, place and customs department
-- earlier load orders of a shipper used.
-- @param @shipper_code int
-- @resultset
-- @column cstmShipper ntext
-- @column deliveryTerm_code nchar(3)
-- @column deliveryPlace nvarchar(100)
-- @column cstmDepatment nvarchar(255)
