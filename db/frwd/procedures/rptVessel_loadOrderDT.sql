-- The declaration items of a vessel call's loaded cargo: quantities on record (exs) beside those loaded (loi).
-- @param @arrival_code int
select lo.loadOrder_number, lo.loadOrder_date, ra.carrierNumber, rai.containerN, ra.waybillNumber, rai.cstmDocNumber,
       rai.cargoMark, rai.raiComWghtGr as exsWghtGr, rai.raiComWghtNt as exsWghtNt, rai.raiComPktCnt as exsPktCnt,
       rai.raiComPkgCnt as exsPkgCnt, loi.loiWghtGr, loi.loiWghtNt, loi.loiPktCnt, loi.loiPkgCnt,
       bl.bllNumber, bl.bllDateOfIssue, lo.cstmCargoDescr as loadOrder_cstmCargoDescr,
       lo.cargoTNVEDcodes as loadOrder_cstmCodes, rai.cstmCargo_code as rai_cstmCodes,
       va.vehicle_ename, va.vehicle_rname, va.manifest_date, va.expFolderNumber
from expLoadOrderItem loi
join expLoadOrder lo on lo.loadOrder_id = loi.loadOrder_code
join vexpRaItem rai on rai.raItem_id = loi.raItem_code
join expRecAct ra on ra.recAct_id = rai.recAct_code
join dspVesselArrival va on va.arrival_id = lo.arrival_code
left join expBll bl on bl.loadOrder_code = lo.loadOrder_id
where lo.arrival_code = @arrival_code
order by rai.cstmDocNumber, rai.cstmCargo_code;
