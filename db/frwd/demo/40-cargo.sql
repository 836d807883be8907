-- The demo's cargo documents, entered through the save procedures as the
-- editors enter them, after every module's tables and rows exist: a receiving
-- act of two items, a load order that takes part of each, and a bill that
-- takes part of the first, so that the demo keeps every rule those procedures
-- keep.
exec expRecAct_save @recAct_id = null, @recAct_number = '1201', @recAct_date = '2026-12-02 00:00:00',
     @storage_code = 1, @agreement_code = 1, @carrierType = 'Ж', @carrierNumber = '52011122',
     @waybillNumber = 'ЭА100200', @waybillDate = '2026-11-27 00:00:00', @waybillDirectDate = '2026-12-01 00:00:00',
     @gu12doc_code = 1, @shipper_code = 3, @trader_code = 4, @consignee_rname = 'Korea Trading Co',
     @destCountry_a2code = 'KR';
exec expRecActItem_save @raItem_id = null, @recAct_code = 1, @raItem_SN = 1, @cargo_code = 2,
     @cargoDescr = 'Прокат плоский горячекатаный', @splace_code = 2, @stack = '1', @raiComWghtGr = 68500,
     @raiComWghtNt = 68250, @raiComPktCnt = 24, @raiComPkgCnt = 4, @packet_code = 3, @package_code = 3,
     @agrService_code = 1, @cstmDeclDoc_code = 1, @cstmDeclCargo_code = 1, @cstmCargo_code = '7208510009',
     @contractNo = 'CE-2026/11', @deliveryTerm_code = 'FOB', @cargoMark = 'Ст3сп';
exec expRecActItem_save @raItem_id = null, @recAct_code = 1, @raItem_SN = 2, @cargo_code = 2,
     @cargoDescr = 'Прокат плоский горячекатаный, 4,75-10 мм', @splace_code = 2, @stack = '2', @raiComWghtGr = 69200,
     @raiComWghtNt = 68950, @raiComPktCnt = 20, @raiComPkgCnt = 4, @packet_code = 3, @package_code = 3,
     @agrService_code = 1, @cstmDeclDoc_code = 1, @cstmDeclCargo_code = null, @cstmCargo_code = '7208520009',
     @contractNo = 'CE-2026/11', @deliveryTerm_code = 'FOB', @cargoMark = '09Г2С';
exec expLoadOrder_save @loadOrder_id = null, @arrival_code = 2, @loadInst_code = 1, @shipper_code = 3,
     @loadOrder_number = 'П-101', @loadOrder_date = '2026-12-10 00:00:00', @loadOrder_status = 4,
     @cstmShipper = 'ООО "Металл-Экспорт"', @bllShipper = 'METALL-EXPORT LLC', @bllConsignee = 'TO ORDER',
     @bllGoodsDescr = 'STEEL PRODUCTS', @loadPort_descr = 'ZARELMSK BLACKSEA PORT', @dischargePort_descr = 'SHANGHAI';
exec expLoadOrderItem_save @loItem_id = null, @loadOrder_code = 1, @raItem_code = 1, @loItem_SN = 1,
     @loiWghtGr = 25000, @loiWghtNt = 24900, @loiPktCnt = 10, @loiPkgCnt = 2, @loiTtlLng = 0, @loiTtlVlm = 0;
exec expLoadOrderItem_save @loItem_id = null, @loadOrder_code = 1, @raItem_code = 2, @loItem_SN = 2,
     @loiWghtGr = 12000, @loiWghtNt = 11950, @loiPktCnt = 5, @loiPkgCnt = 2, @loiTtlLng = 0, @loiTtlVlm = 0;
exec expBillOfLading_save @bll_id = null, @arrival_code = 2, @loadInst_code = 1, @bll_type = 'B',
     @bllNumber = 'ZRL-001', @bllRefNo = 'П-101', @bllShipper = 'METALL-EXPORT LLC',
     @loadPort_descr = 'ZARELMSK BLACKSEA PORT', @freightPay_code = 1;
exec expBllGood_save @bllGood_id = null, @bll_code = 1, @bllGoodsDescr = 'STEEL PRODUCTS', @blgWghtGr = 10000,
     @blgWghtNt = 9950, @blgPktCnt = 4, @blgPkgCnt = 1;
exec expBll2loItem_save @exp_bll_items_id = null, @bll_code = 1, @loItem_code = 1, @bliWghtGr = 10000,
     @bliWghtNt = 9950, @bliPktCnt = 4, @bliPkgCnt = 1, @bliTtlLng = 0, @bliTtlVlm = 0;
