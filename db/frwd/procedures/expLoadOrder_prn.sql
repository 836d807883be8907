-- The printed load order: its header with the vessel call, the contracts, the
-- ports and the lists gathered from its items.
-- @param @loadOrder_id int
select lo.loadOrder_id, lo.loadOrder_number, lo.loadOrder_date, lo.inCstmNumber, null as inCstmRegDate,
       lo.cstmDepatment as cstmDept_name, null as loRefNo, lo.stvdAgrExecutor_rname as sExecutor_rname,
       ex.partner_rsname as sExecutor_rsname, ex.partner_rname as sExecutor_customsName,
       va.vehicle_rname as vessel_rname, va.vehicle_ename as vessel_ename, va.arive_date, null as voyageCode,
       fc.country_rname as falgCountryRName, fc.country_ename as falgCountryEName,
       lo.deliveryTerm_code as deliveryTerms_code, lo.deliveryPlace, li.loadInst_number, li.loadInst_date,
       lo.cstmShipper, lo.cstmConsignee, lo.bllShipper, lo.bllConsignee, lo.loadPort_descr, lo.dischargePort_descr,
       lo.dischargePort_ename as dischargePort__ename, null as dischargePort_nativeCode, lo.dischargeCountry_a2code,
       lo.dischargeCountry_ename, lo.intermedPort_code, lo.intermedPort_ename, null as intermedPort_nativeCode,
       null as intermedCountry_a2code, lo.intermedCountry_ename, lo.frwdAgrNumber, lo.frwdAgrDate,
       lo.frwdAgrClient_rname as clntName, lo.stvdAgrNumber, lo.stvdAgrDate, ex.partner_rname as stvdName,
       ex.partner_rsname as stvdRsName, lo.cstmCargoDescr as cargoDescription, lo.bllGoodsDescr as cargoInBll,
       lo.cstmRemark1, lo.cstmRemark2, lo.stvdRemark1, lo.stvdRemark2, lo.cargoTNVEDcodes,
       (select group_concat(distinct rai.contractNo) from expLoadOrderItem loi
        join vexpRaItem rai on rai.raItem_id = loi.raItem_code where loi.loadOrder_code = lo.loadOrder_id) as contractNumbers,
       (select group_concat(distinct rai.cargoMark) from expLoadOrderItem loi
        join vexpRaItem rai on rai.raItem_id = loi.raItem_code where loi.loadOrder_code = lo.loadOrder_id) as cargoMarks,
       null as colorMarks,
       (select group_concat(distinct rai.orderNo) from expLoadOrderItem loi
        join vexpRaItem rai on rai.raItem_id = loi.raItem_code where loi.loadOrder_code = lo.loadOrder_id) as orderNumbers,
       (select group_concat(distinct rai.cargoSizeS) from expLoadOrderItem loi
        join vexpRaItem rai on rai.raItem_id = loi.raItem_code where loi.loadOrder_code = lo.loadOrder_id) as cargoSizes,
       (select group_concat(distinct rai.cstmDeclCargo_SN) from expLoadOrderItem loi
        join vexpRaItem rai on rai.raItem_id = loi.raItem_code where loi.loadOrder_code = lo.loadOrder_id) as cstmDeclCargo_SNs
from expLoadOrder lo
left join dspVesselArrival va on va.arrival_id = lo.arrival_code
left join refCountry fc on fc.country_a2id = va.flag_a2code
left join refPartner ex on ex.partner_id = lo.stvdAgrExecutor_code
left join expLoadInstruction li on li.loadInst_id = lo.loadInst_code
where lo.loadOrder_id = @loadOrder_id;
