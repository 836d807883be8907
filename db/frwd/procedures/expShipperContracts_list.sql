-- The sales contracts of one shipper: the contract numbers its receiving act
-- items carry.
-- @param @shipper_code int
select distinct i.contractNo, i.contractAppendix, i.specificationNo, a.shipper_code
from expRaItem i
join expRecAct a on a.recAct_id = i.recAct_code
where a.shipper_code = @shipper_code and i.contractNo is not null and i.contractNo <> '' and i.deleteRowDate is null
order by i.contractNo;
