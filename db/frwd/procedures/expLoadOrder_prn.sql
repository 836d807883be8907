-- The printed load order: its header with the vessel call, the contracts, the
-- ports and the lists gathered from its items.
-- @param @loadOrder_id int
select o.loadOrder_id, o.loadOrder_number, o.loadOrder_date, o.inCstmNumber, null as inCstmRegDate,
       o.cstmDepatment as cstmDept_name, null as loRefNo, o.stvdAgrExecutor_rname as sExecutor_rname,
       ex.partner_rsname as sExecutor_rsname, ex.partner_rname as sExecutor_customsName,
       o.vehicle_rname as vessel_rname, o.vehicle_ename as vessel_ename, o.arive_date, null as voyageCode,
       o.flag_rname as falgCountryRName, o.flag_ename as falgCountryEName, o.deliveryTerm_code as deliveryTerms_code,
       o.deliveryPlace, o.loadInst_number, o.loadInst_date, o.cstmShipper, o.cstmConsignee, o.bllShipper,
       o.bllConsignee, o.loadPort_descr, o.dischargePort_descr, o.dischargePort_ename as dischargePort__ename,
       dp.dockPlace_nativeCode as dischargePort_nativeCode, o.dischargeCountry_a2code, o.dischargeCountry_ename,
       o.intermedPort_code, o.intermedPort_ename, ip.dockPlace_nativeCode as intermedPort_nativeCode,
       ip.country_a2code as intermedCountry_a2code, o.intermedCountry_ename, o.frwdAgrNumber, o.frwdAgrDate,
       o.frwdAgrClient_rname as clntName, o.stvdAgrNumber, o.stvdAgrDate, o.stvdAgrExecutor_rname as stvdName,
       ex.partner_rsname as stvdRsName, o.cstmCargoDescr as cargoDescription, o.bllGoodsDescr as cargoInBll,
       o.cstmRemark1, o.cstmRemark2, o.stvdRemark1, o.stvdRemark2, o.cargoTNVEDcodes,
       (select group_concat(distinct i.contractNo) from vexpLoadOrderItem i
        where i.loadOrder_code = o.loadOrder_id) as contractNumbers,
       (select group_concat(distinct i.cargoMark) from vexpLoadOrderItem i
        where i.loadOrder_code = o.loadOrder_id) as cargoMarks,
       null as colorMarks,
       (select group_concat(distinct i.orderNo) from vexpLoadOrderItem i
        where i.loadOrder_code = o.loadOrder_id) as orderNumbers,
       (select group_concat(distinct i.cargoSizeS) from vexpLoadOrderItem i
        where i.loadOrder_code = o.loadOrder_id) as cargoSizes,
       (select group_concat(distinct i.cstmDeclCargo_SN) from vexpLoadOrderItem i
        where i.loadOrder_code = o.loadOrder_id) as cstmDeclCargo_SNs
from vexpLoadOrder o
left join refPartner ex on ex.partner_id = o.stvdAgrExecutor_code
left join refDockPlace dp on dp.dockPlace_id = o.dischargePort_code
left join refDockPlace ip on ip.dockPlace_id = o.intermedPort_code
where o.loadOrder_id = @loadOrder_id;
