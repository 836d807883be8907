-- The customs goods lines of a load order: the weights of its items summed by
-- declaration and goods number (items without a declaration have none).
-- @param @loadOrder_code int
select i.cstmDocType_code, i.cstmDocNumber, i.cstmDeclCargo_SN, i.cstmCargo_code,
       sum(i.loiWghtGr) as dtWghtGr, sum(i.loiWghtNt) as dtWghtNt
from vexpLoadOrderItem i
where i.loadOrder_code = @loadOrder_code and i.cstmDocNumber is not null
group by i.cstmDocType_code, i.cstmDocNumber, i.cstmDeclCargo_SN, i.cstmCargo_code
order by i.cstmDocNumber, i.cstmDeclCargo_SN;
