-- The sample shop: it sets the store up, shows the store's spinner message when ready, buys one
-- product unless the store handed over a purchase left from an earlier start, and confirms each
-- receipt it gets (or keeps it pending when the configuration says so, as a game would until its
-- server has granted the purchase). Receipts are secrets: only their length is logged.
local json = require("cjson")
local Util = HostFramework.Util
local IAP = HostFramework.IAPHelper

local Shop = { done = false }

local function finish(text)
    Util.Log("Shop: " .. text)
    Shop.done = true
    if Shop.onDone then Shop.onDone() end
end

local function confirm(receipt)
    if IAP.GetStoreName() == "HuaWei" then
        IAP.ConfirmHuaWeiPurchase(receipt)
    else
        IAP.ConfirmPurchase(Shop.product)
    end
end

local function onReceipt(receipt)
    Shop.receipts = Shop.receipts + 1
    Util.Log("Shop: got a receipt of " .. #receipt .. " characters")
    if Shop.confirm then
        confirm(receipt)
        finish("confirmed the purchase of " .. Shop.product)
    else
        finish("kept the purchase of " .. Shop.product .. " pending")
    end
end

local function onFailed(message)
    finish("the purchase failed: " .. message)
end

local function onReady()
    local price = IAP.GetLocalPriceString(Shop.product) or "no price"
    Util.Log("Shop: " .. IAP.GetStoreName() .. " is ready, " .. Shop.product .. " costs " .. price)
    HostFramework.AppFacade.Instance:SendMessageCommand("PURCHASE_INIT_FINISHED")
    -- A purchase left from an earlier start comes right after the store is ready; buy only without one.
    Wait.Start(function()
        Wait.Frames(2)
        if Shop.receipts == 0 then
            Util.Log("Shop: buying " .. Shop.product)
            IAP.BuyItem(Shop.product, Shop.payload)
        end
    end)
end

-- config: {"products": [...], "product": "...", "payload": "...", "confirm": true}
function Shop.Open(config, onDone)
    Shop.product = config.product
    Shop.payload = config.payload or ""
    Shop.confirm = config.confirm ~= false
    Shop.receipts = 0
    Shop.onDone = onDone
    IAP.Init(onReady, onReceipt, onFailed)
    IAP.InitPriceItems(json.encode(config.products or { config.product }))
    Util.Log("Shop: opening the " .. IAP.GetStoreName() .. " store")
end

return Shop
