-- Shipped-cargo register rows by wagon, waybill or container number (the one
-- argument given); the text matches the start of the number, "%" and "_" work
-- as in LIKE. linked is 'N' for a row no receiving act item refers to yet.
-- @param @carrierNumber nvarchar(30)
-- @param @waybillNumber nvarchar(30)
-- @param @containerN nvarchar(30)
select s.*,
       case when exists (select 1 from expRaItem i where i.shpdCargo_code = s.shpdCargo_id and i.deleteRowDate is null)
            then 'Y' else 'N' end as linked
from shpdCargo s
where (@carrierNumber is not null or @waybillNumber is not null or @containerN is not null)
  and (@carrierNumber is null or s.carrierNumber like @carrierNumber || '%')
  and (@waybillNumber is null or s.waybillNumber like @waybillNumber || '%')
  and (@containerN is null or s.containerN like @containerN || '%')
order by s.shYear, s.shMonth, s.fileName, s.fileRowNN;
