-- The customs goods lines of a load order: its items summed by declaration and
-- goods number.
-- @param @loadOrder_code int
select rai.cstmDocType_code, rai.cstmDocNumber, rai.cstmDeclCargo_SN, rai.cstmCargo_code,
       sum(loi.loiWghtGr) as dtWghtGr, sum(loi.loiWghtNt) as dtWghtNt
from expLoadOrderItem loi
join vexpRaItem rai on rai.raItem_id = loi.raItem_code
where loi.loadOrder_code = @loadOrder_code
group by rai.cstmDocType_code, rai.cstmDocNumber, rai.cstmDeclCargo_SN, rai.cstmCargo_code
order by rai.cstmDocNumber, rai.cstmDeclCargo_SN;
